// The control classes of the form library in one include.
#pragma once

#include "Control.h"
#include "GraphicControl.h"
#include "Messages.h"
#include "WinControl.h"
