#pragma once

namespace mirovox::signalling {
class ToneEncoder {};
}  // namespace mirovox::signalling
