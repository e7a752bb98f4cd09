#pragma once
#include <map>
#include <string>

namespace testkit {

// The sound files the tests play: project "tolvane", categories "music" and
// "Game" below "master", and these events (all samples at 22050 Hz, a
// constant level of 0.5):
//   UI/Click        DoNotCompress.fsb  100 frames, 2-D             master
//   Music/Theme     DoNotCompress.fsb  2205 frames, 2-D, loop      music
//   Music/Sting     DoNotCompress.fsb  100 frames, 2-D             music
//   Player/Pain     Player.fsb         100 frames, 2-D             Game
//   Weapons/Hum     Weapons.fsb        2205 frames, 3-D, loop      Game
//   Weapons/Shot    Weapons.fsb        4410 frames, 3-D            Game
//   Monsters/Growl  Monsters.fsb       100 frames, 3-D             Game
//   Music/Hall      MusicHall.fsb      2205 frames, 2-D, loop      music
//   Music/Vault     MusicVault.fsb     2205 frames, 2-D, loop      music
// (the last two in banks of their own, as the game's tracks are).
std::string SoundProjectBytes();
// Bank file name -> bytes.
std::map<std::string, std::string> SoundBankBytes();
// Writes "tolvane.fev" and the banks into folder (which ends in '/').
void WriteSoundFiles(const std::string &folder);

}  // namespace testkit
