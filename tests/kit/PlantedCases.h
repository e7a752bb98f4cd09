// Scripts a planted file could hold to fill what the game holds for scripts,
// each appended to a script the game runs at start: for the tests that count
// what bounds them and the benchmark that times how soon the game then ends.
#pragma once

namespace testkit {

// 8,000 endless emitters of 16,384 particles, 100 made a tick by an alarm.
inline constexpr char kPlantedEmitters[] =
    "PlantedMade = 0\n"
    "function PlantedEmit()\n"
    "  for k = 1, 100 do\n"
    "    if PlantedMade < 8000 then\n"
    "      PlantedMade = PlantedMade + 1\n"
    "      game:Spawn({ classname = 'ParticleEmitter', name = 'planted_emitter' .. PlantedMade, SpawnCount = 16384,\n"
    "                   SpawnNumLoops = -1, ParticleLife = 1 })\n"
    "    end\n"
    "  end\n"
    "end\n"
    "game:Spawn({ classname = 'Alarm', name = 'planted_emitters', func = 'PlantedEmit', secs = 0, count = 0 })\n";

// 8,100 text boxes, 400 a tick given 65,000 bytes each by an alarm. The
// alarm first, so that it is made before the boxes fill the cap.
inline constexpr char kPlantedTextBoxes[] =
    "local long = string.rep('ab ', 21666)\n"
    "PlantedNext = 0\n"
    "function PlantedText()\n"
    "  for k = 1, 400 do\n"
    "    PlantedNext = PlantedNext % 8100 + 1\n"
    "    game:SetUIWidgetText({ widget = 'planted_box' .. PlantedNext, text = long })\n"
    "  end\n"
    "end\n"
    "game:Spawn({ classname = 'Alarm', name = 'planted_text', func = 'PlantedText', secs = 0, count = 0 })\n"
    "for i = 1, 8100 do\n"
    "  game:CacheUI({ classname = 'UITextBox', name = 'planted_box' .. i, font = 'uifont', x = 0, y = 0,\n"
    "                 w = 1e6, h = 1e6, visible = false })\n"
    "end\n";

// Steps that walked far more than a step, each an alarm every tick, each
// marking the start of its call (PlantedMark, defined by kPlantedTickMeter)
// so that the longest tick can be told:
// a sort of 400 strings of 200 KB of zero bytes (every zero started the
// comparison afresh);
inline constexpr char kPlantedSort[] =
    "local zeros = string.rep('\\0', 200000)\n"
    "PlantedStrings = {}\n"
    "for i = 1, 400 do PlantedStrings[i] = zeros end\n"
    "function PlantedSort() PlantedMark() table.sort(PlantedStrings) end\n"
    "game:Spawn({ classname = 'Alarm', name = 'planted_sort', func = 'PlantedSort', secs = 0, count = 0 })\n";

// comparisons of two strings of 8 MB of zero bytes, in a loop;
inline constexpr char kPlantedCompare[] =
    "local a, b\n"
    "function PlantedCompare() PlantedMark()\n"
    "  if not a then a = string.rep('\\0', 8 * 2^20) return end\n"
    "  if not b then b = a .. '\\1' return end\n"
    "  while true do local x = a < b end\n"
    "end\n"
    "game:Spawn({ classname = 'Alarm', name = 'planted_compare', func = 'PlantedCompare', secs = 0, count = 0 })\n";

// stores into a table of 30,000 number keys a script made to share one
// chain (their bits alike modulo 32,767, the slots of 32,768 nodes), 3,000
// a tick, the oldest let go.
inline constexpr char kPlantedChains[] =
    "local pool, e, m = {}, 1, 0\n"
    "while e < 255 do\n"
    "  pool[#pool + 1] = (8388608 + m) * 2 ^ (e - 150)\n"
    "  m = m + 32767\n"
    "  while m >= 8388608 do m = m - 8388608 e = e + 1 end\n"
    "end\n"
    "PlantedKeys, PlantedStored = {}, 0\n"
    "function PlantedChurn() PlantedMark()\n"
    "  for i = 1, 3000 do\n"
    "    PlantedStored = PlantedStored + 1\n"
    "    PlantedKeys[pool[(PlantedStored - 1) % #pool + 1]] = true\n"
    "    if PlantedStored > 30000 then PlantedKeys[pool[(PlantedStored - 30001) % #pool + 1]] = nil end\n"
    "  end\n"
    "end\n"
    "game:Spawn({ classname = 'Alarm', name = 'planted_chain', func = 'PlantedChurn', secs = 0, count = 0 })\n";

// The meter those call: each call's start, in the process's processor time;
// the longest gap between two (past the first few, the level's start) is
// printed as it grows ("PLANTED longest tick 0.123").
inline constexpr char kPlantedTickMeter[] =
    "do\n"
    "  local last, longest, calls = nil, 0, 0\n"
    "  function PlantedMark()\n"
    "    local now = os.clock()\n"
    "    calls = calls + 1\n"
    "    if last and calls > 4 and now - last > longest then\n"
    "      longest = now - last\n"
    "      print(string.format('PLANTED longest tick %.3f', longest))\n"
    "    end\n"
    "    last = now\n"
    "  end\n"
    "end\n";

}  // namespace testkit

