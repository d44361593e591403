#include "app/Window1.h"
