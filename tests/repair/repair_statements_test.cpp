#include "repair/repair_statements.h"
