// Runs before the app: the saved game's folder is the browser's IndexedDB, read in before main.
Module.preRun = (Module.preRun || []).concat(() => {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('tuvik-data');
  FS.syncfs(true, (error) => {
    if (error) console.error('tuvik: the saved game could not be read from the browser\'s storage: ' + error);
    removeRunDependency('tuvik-data');
  });
});

// Copies the data folder to the browser's storage; called by the app after each frame that wrote
// it. A copy asked for while one runs is made once that one ends, so the last write always lands.
(() => {
  let copying = false, again = false;
  Module.tuvikKeepData = () => {
    if (copying) { again = true; return; }
    copying = true;
    FS.syncfs(false, (error) => {
      copying = false;
      if (error) console.error('tuvik: the saved game could not be kept in the browser\'s storage: ' + error);
      if (Module.onDataKept) Module.onDataKept(error);
      if (again) { again = false; Module.tuvikKeepData(); }
    });
  };
})();
