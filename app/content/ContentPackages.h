// The template packages of the program folder (build/bin/templates): each template of the
// account set exported with TtempInOut::Export into <DIR>/<category>/<type>/. The table of
// packages names the template and the tables its package holds; a template the set does not
// hold is left out with a log line.
#pragma once

#include <string>
#include <vector>

namespace fis::content {

std::vector<std::string> ExportPackages(const std::string& dir);

}  // namespace fis::content
