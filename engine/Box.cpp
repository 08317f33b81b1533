#include "Box.h"

// Box is a value type whose every operation is inline in its header.
