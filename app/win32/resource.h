#pragma once

// Resource identifiers of the program (quenlor.rc).
#define IDI_QUENLOR 1
