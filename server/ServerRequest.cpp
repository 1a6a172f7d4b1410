/*
 * Takes apart the form text of a request, and makes and compares the check codes of requests and
 * replies. parse() cuts the body at each '&', sorts the pieces into msg, data and sign, and
 * demands each of the three exactly once, in whatever order they come. It does not judge the sign:
 * isSigned() does that afterwards, over the data as parse() unescaped it. signedReply() puts the
 * same kind of code in front of an answer.
 */
#include "server/ServerRequest.h"

#include <cctype>

#include "mylib/common/encode.h"

namespace
{

constexpr std::size_t kCodeLength = 32;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%XX" becomes its byte; every other character stands for itself.
bool Unescape(const std::string& text, std::string* out)
{
    out->clear();
    out->reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *out += text[i];
            continue;
        }
        // Both digits must lie inside the text: a "%4" at the end gives -1 and fails, while "%41"
        // gives 4 * 16 + 1 = 65, the letter A.
        const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return false;
        *out += char(high * 16 + low);
        i += 2;
    }
    return true;
}

bool ParseNumber(const std::string& text, unsigned* number)
{
    // Ten digits are enough for the largest 32-bit number and cannot overflow the 64-bit sum:
    // 4294967295 passes, 4294967296 is refused after the loop.
    if (text.empty() || text.size() > 10)
        return false;
    unsigned long long value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 10 + unsigned(c - '0');
    }
    if (value > 0xffffffffULL)
        return false;
    *number = unsigned(value);
    return true;
}

} // namespace

bool ServerRequest::parse(const std::string& body, ServerRequest* request, std::string* reason)
{
    *request = ServerRequest();
    bool seen[3] = { false, false, false };
    static const char* const kFields[] = { "msg", "data", "sign" };
    std::size_t start = 0;
    // The <= matters: an empty body, or one that ends in '&', still yields an empty last field,
    // which is then refused for having no '='.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string field = body.substr(start, end - start);
        start = end + 1;
        // Only the first '=' splits the field, so a value may contain more of them.
        const std::size_t equals = field.find('=');
        if (equals == std::string::npos) {
            *reason = "a field without a value";
            return false;
        }
        const std::string key = field.substr(0, equals);
        const std::string value = field.substr(equals + 1);
        int which = -1;
        for (int i = 0; i < 3; ++i) {
            if (key == kFields[i])
                which = i;
        }
        if (which < 0) {
            *reason = "an unknown field";
            return false;
        }
        if (seen[which]) {
            *reason = "a field given twice";
            return false;
        }
        seen[which] = true;
        if (which == 0 && !ParseNumber(value, &request->msg)) {
            *reason = "a message number that is not a number";
            return false;
        }
        if (which == 1 && !Unescape(value, &request->data)) {
            *reason = "a broken escape in the data";
            return false;
        }
        if (which == 2)
            request->sign = value;
    }
    if (!seen[0] || !seen[1] || !seen[2]) {
        *reason = "a missing field";
        return false;
    }
    return true;
}

bool ServerRequest::isSigned() const
{
    if (data.empty())
        return sign.empty();
    return sign.size() == kCodeLength && sign == Encode::generateCheckCodeForURL(data.data(), int(data.size()));
}

std::string ServerRequest::signedReply(const std::string& json)
{
    return Encode::generateCheckCodeForURL(json.data(), int(json.size())) + json;
}
