#include "repair/name_derivation.h"
