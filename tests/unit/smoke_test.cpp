/*
 * Checks that one 100 ms tone after the start values appends 2205 samples, the first of them 0.
 */
#include <gtest/gtest.h>

#include "audio/AudioEngine.h"

TEST(AudioEngineSmoke, FirstToneStartsAtZero) {
  mirovox::AudioEngine e;
  e.SetStartValues();
  e.AddPortAudioTone(1000.0, 100.0, e.rate);
  // At the start rate of 22050 per second, 0.1 s truncates to 2205 samples.
  EXPECT_EQ(e.memBlockIndex, 2205);
  EXPECT_EQ(e.m->Short(0), 0);
}
