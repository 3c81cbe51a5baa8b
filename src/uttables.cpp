// placeholder until the tables land
#include "quorvel/uttables.h"
