#include "suite/native_vorl.h"
