// Fuzz target of the string table: the input is "data/string.csv" (tab-separated) and a
// comma-separated table of the same form, each loaded for two languages. After a load every key
// reads the unescaped text of its last row; a failed load leaves the strings as they were.
#include <cstdint>
#include <map>
#include <string>

#include "engine/value.h"
#include "fuzz/FuzzSupport.h"
#include "mylib/common/csvreader.h"
#include "mylib/common/tools.h"

namespace
{

void loadTable(const std::string& file, char delimiter, const std::string& language)
{
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    const std::string before = strings->getString("ID");
    if (!strings->initWithFileName(file, language)) {
        FUZZ_CHECK(strings->getString("ID") == before);
        return;
    }
    CSVReader reader;
    FUZZ_CHECK(reader.load(file, delimiter, 1));
    std::map<std::string, std::string> expected;
    reader.forEachDataRow([&](engine::Dictionary* row) {
        const std::string& key = row->valueForKey("ID");
        if (!key.empty())
            expected[key] = FormatString(row->valueForKey("Content" + language));
        return true;
    });
    // A key is asked for as a zero-terminated text: one holding a zero byte cannot be asked for.
    for (const auto& entry : expected)
        if (entry.first.find('\0') == std::string::npos)
            FUZZ_CHECK(strings->getString(entry.first.c_str()) == entry.second);
    strings->getStringWithCode(101);
    strings->getResourceWithSuffix("ccb/ui/logo.png");
    strings->getStringWithSuffix("tip");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    fuzz::writeScratchFile("data/string.csv", data, size);
    fuzz::writeScratchFile("data/names.csv", data, size);
    for (const char* language : { "-zhs", "-kr" }) {
        loadTable("data/string.csv", '\t', language);
        loadTable("data/names.csv", ',', language);
    }
    NewLocalStringMgr::destroySingleton();
    return 0;
}
