#pragma once

// The names a repair journal gives its steps: always the Chinese ones, the names every journal
// has held, so that a run in either language finds the steps of a run cut short in the other.

#include <string>
#include <string_view>

namespace quenlor {

// A step's name in the run's language as the journal writes it.
std::string JournalStepName(std::string_view stepName);

// A step's name as a journal wrote it, in the run's language; a name no step has, as written.
std::string StepNameOfJournal(std::string_view journalName);

}  // namespace quenlor
