// The groups of shipped data files that check-code files cover, and the joining of a group's files
// into the one block whose check code its code file holds. The game checks the groups at start-up;
// the build writes their code files with the same lists and the same joining. Files are found
// through the engine's search paths; nothing here writes, logs or keeps any state.
#pragma once

#include <string>
#include <vector>

struct DataFileGroup {
    const char* codeFile;
    std::vector<std::string> files; // in joining order
};

// The four groups in the order of the checks: the template tables, the root scripts, the fixed
// floors and the animations of the town's characters.
const std::vector<DataFileGroup>& shippedDataGroups();

// The bytes of the files, each read whole, joined in order with nothing between them; a missing
// file adds nothing.
std::string joinDataFiles(const std::vector<std::string>& files);

// True when the files, joined, match the check code that the code file holds.
bool dataFilesMatchCode(const std::vector<std::string>& files, const std::string& codeFile);
