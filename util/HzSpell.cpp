#include "HzSpell.h"
