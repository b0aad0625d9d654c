#pragma once
// The PDF object library: everything a caller needs.

#include "outside/pdf/Annotation.h"
#include "outside/pdf/Control.h"
#include "outside/pdf/Destination.h"
#include "outside/pdf/Document.h"
#include "outside/pdf/Geometry.h"
#include "outside/pdf/Object.h"
#include "outside/pdf/Outline.h"
#include "outside/pdf/Page.h"
#include "outside/pdf/Records.h"
#include "outside/pdf/Watermark.h"
