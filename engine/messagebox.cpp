/*
 * Logs each message box call as information at level 12, which just passes the default threshold,
 * and appends it to one process-wide list that MessageBoxRecorder reads and clears.
 */
#include "engine/messagebox.h"

#include "engine/log.h"

namespace engine
{

namespace
{

std::vector<MessageBoxRecord>& recorded()
{
    static std::vector<MessageBoxRecord> records;
    return records;
}

} // namespace

void messageBox(const std::string& message, const std::string& title)
{
    log(LOG_INFO, LOG_MUST_SHOW, "MessageBox: %s: %s", title.c_str(), message.c_str());
    recorded().push_back(MessageBoxRecord { message, title });
}

// Gives a reference to the live list, so later calls and clear() change what the caller sees.
const std::vector<MessageBoxRecord>& MessageBoxRecorder::records()
{
    return recorded();
}

void MessageBoxRecorder::clear()
{
    recorded().clear();
}

} // namespace engine
