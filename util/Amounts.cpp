#include "Amounts.h"
