// The check command's report, as text for people (one line per entry, then its
// warnings, then a summary) or as JSON for scripts (an array: the archive, then one
// object per entry, with the keys docs/zipgfx-program.md lists). UTF-8 either way.
#pragma once

#include <string>

#include "archive_report.h"

namespace zipgfx::check {

std::string ReportText(const ArchiveReport& report);
std::string ReportJson(const ArchiveReport& report);

}  // namespace zipgfx::check
