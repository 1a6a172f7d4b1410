// The wire form of one game request and of its reply. A request body is the form text
// "msg=%u&data=" + the escaped JSON text + "&sign=" + the request check code of the unescaped
// text (data and sign both empty without a document); a reply body is the check code of its JSON
// text followed by that text. Parsing never fails on content: a body of another form is reported
// with the reason, never acted on.
#pragma once

#include <string>

struct ServerRequest {
    unsigned msg = 0;
    // The unescaped JSON text; empty without a document.
    std::string data;
    std::string sign;

    // False, with a reason that names no value of the body, when the body is not the game's form.
    static bool parse(const std::string& body, ServerRequest* request, std::string* reason);
    // The sign matches the data exactly (both empty without a document).
    bool isSigned() const;
    static std::string signedReply(const std::string& json);
};
