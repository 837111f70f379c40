#pragma once
// The engine names the game uses everywhere, brought into the game's scope.

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Seq.h"
#include "engine/Time.h"

using eng::Bounds;
using eng::Color;
using eng::Component;
using eng::EndOfFrame;
using eng::Log;
using eng::NextFrame;
using eng::Node;
using eng::Random;
using eng::Rect;
using eng::Ref;
using eng::Scene;
using eng::Seq;
using eng::SeqHandle;
using eng::Time;
using eng::Until;
using eng::Vec2;
using eng::Vec3;
using eng::Wait;
using eng::WaitReal;
