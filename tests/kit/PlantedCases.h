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

}  // namespace testkit
