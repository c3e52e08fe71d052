// A window whose program carries no reader of data files: it makes no offer to read the tables out;
// the end of the run still says how (the console program's export).

#include "app/window_core.h"

namespace quenlor {

void WindowFront::OfferReadOut(const std::string&, const std::string&) {}

}  // namespace quenlor
