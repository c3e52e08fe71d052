// The default folder of an export: a new one beside the data file.
#include "datafile/export_folder.h"

#include "platform/new_files.h"

namespace quenlor::datafile {

std::string ExportFolderBeside(const std::string& dataFile) {
    // The last name begins after the last separator (on Windows '\\' or '/').
    const std::size_t slash = FolderSeparator() == '/' ? dataFile.rfind('/') : dataFile.find_last_of("\\/");
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string folder = dataFile.substr(0, start);
    const std::string name = dataFile.substr(start);
    const std::size_t dot = name.rfind('.');
    const std::string base = folder + (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + "_export";
    for (int n = 1;; ++n) {
        const std::string candidate = n == 1 ? base : base + "_" + std::to_string(n);
        if (!PathExists(candidate)) return candidate;
    }
}

}  // namespace quenlor::datafile
