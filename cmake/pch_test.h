// Precompiled header of the tests: the window layer's header and GoogleTest.
#pragma once
#include "pch_ui.h"
#ifdef __cplusplus
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#endif
