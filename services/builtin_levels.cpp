// SPDX-License-Identifier: MIT
// The ten levels: the pack that the asset compiler checked and wrote out
// as data, made into a LevelPack once.
#include "services/builtin_assets.h"

const LevelPack& BuiltInLevelPack() {
    static const LevelPack pack = [] {
        const BuiltInPackData& data = BuiltInLevelPackData();
        LevelPack made;
        made.Name = data.Name;
        made.Sha256 = data.Sha256;
        made.Levels = std::vector<Level>(data.Count);
        for (std::size_t i = 0; i < data.Count; ++i) {
            const BuiltInLevel& level = data.Levels[i];
            Level& into = made.Levels[i];
            into.Line = level.Line;
            into.Operations = std::vector<LevelOperation>(level.Count);
            for (std::size_t k = 0; k < level.Count; ++k) {
                const BuiltInOperation& op = level.Operations[k];
                LevelOperation& to = into.Operations[k];
                to.Word = op.Word;
                for (std::size_t n = 0; n < 5; ++n) to.Numbers[n] = op.Numbers[n];
                to.Centred = op.Centred;
                to.Text = op.Text;
                to.Line = op.Line;
            }
        }
        return made;
    }();
    return pack;
}
