#include "ObjectListIterator.h"

// Everything the iterator does is small enough to live inline in the headers, where the hot
// loops over the world can see it.
