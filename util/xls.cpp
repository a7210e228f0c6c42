#include "xls.h"
