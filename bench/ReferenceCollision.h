#pragma once

#include "engine/ObjectList.h"

class Object;

// The collision query as first written: every query walks the world's whole list and returns
// its answer by value. The benchmarks time it beside the world's own query, on the same scenes.
ObjectList referenceIsCollision(const ObjectList& world_list, Object* p_o);
