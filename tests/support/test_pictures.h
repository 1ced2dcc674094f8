// Small pictures made by the tests themselves, written with the codec libraries.
#pragma once

namespace jotfeed {}  // namespace jotfeed
