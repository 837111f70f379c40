#include "Core/Engine.h"
