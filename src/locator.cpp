// placeholder until the locator lands
#include "quorvel/locator.h"
