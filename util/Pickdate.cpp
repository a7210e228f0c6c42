#include "Pickdate.h"
