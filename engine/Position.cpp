#include "Position.h"

// Position is a value type whose every operation is inline in its header.
