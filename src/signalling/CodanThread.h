#pragma once

namespace mirovox::signalling {

class CodanThread {
 public:
  static void WaitForAll() {}
};

}  // namespace mirovox::signalling
