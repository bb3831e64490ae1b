// SPDX-License-Identifier: MIT
// The level check's progress (page_check.cpp), for the worker that runs
// it (check_worker.js), which hears it through the module's settings:
// onCheckProgress(fraction), from 0 to 1.
mergeInto(LibraryManager.library, {
  zubzab_check_progress: function(fraction) {
    if (Module['onCheckProgress']) Module['onCheckProgress'](fraction);
  },
});
