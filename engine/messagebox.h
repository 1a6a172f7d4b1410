// The native message box. Nothing is shown here: every call is recorded for the host and tests.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct MessageBoxRecord {
    std::string message;
    std::string title;
};

void messageBox(const std::string& message, const std::string& title);

class MessageBoxRecorder {
public:
    static const std::vector<MessageBoxRecord>& records();
    static void clear();
};

}  // namespace engine
