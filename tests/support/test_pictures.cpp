#include "support/test_pictures.h"
