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

// Fetches the packs the app asks for before it starts (its language's spoken lines, a font; made by
// web/CMakeLists.txt): each one's index and data, the loading bar showing the bytes, and writes its
// files where the index says. Then done(null), or done(reason) when one could not be had. The
// service worker is asked to keep them, as it keeps the build's own files.
Module.tuvikLoadPacks = (names, done) => {
  const sizes = names.map(() => 0), got = names.map(() => 0);
  const sum = (list) => list.reduce((a, b) => a + b, 0);
  const status = () => Module.setStatus && Module.setStatus(`Downloading packs... (${sum(got)}/${sum(sizes)})`);
  const fetched = async (url) => {
    const response = await fetch(url).catch((error) => {
      throw new Error(`the pack file ${url} could not be fetched (${error.message})`);
    });
    if (!response.ok) throw new Error(`the pack file ${url} could not be fetched (${response.status} ${response.statusText})`);
    return response;
  };
  const load = async (name, i) => {
    const index = await (await fetched(`packs/${name}.json`)).json();
    sizes[i] = index.remote_package_size;
    status();
    const reader = (await fetched(`packs/${name}.data`)).body.getReader();
    const data = new Uint8Array(index.remote_package_size);
    for (let part = await reader.read(); !part.done; part = await reader.read()) {
      if (got[i] + part.value.length > data.length) throw new Error(`the pack ${name} is larger than its index says`);
      data.set(part.value, got[i]);
      got[i] += part.value.length;
      status();
    }
    if (got[i] !== data.length) throw new Error(`the pack ${name} is shorter than its index says`);
    for (const file of index.files) {
      FS.mkdirTree(file.filename.slice(0, file.filename.lastIndexOf('/')));
      FS.writeFile(file.filename, data.subarray(file.start, file.end));
    }
  };
  Promise.all(names.map(load)).then(() => {
    if (Module.onPacksLoaded) Module.onPacksLoaded();
    if (navigator.serviceWorker) {
      const files = names.flatMap((name) => [`packs/${name}.json`, `packs/${name}.data`]);
      navigator.serviceWorker.ready.then((registration) => registration.active.postMessage({ keep: files }));
    }
    done(null);
  }, (error) => done(error.message || String(error)));
};

// Where a press on the app's object `name` would land now, in the page's pixels from the window's
// top-left corner ({x, y}), or null when it is nowhere on the screen: the browser tests tap there.
Module.tuvikCentreOf = (name) => {
  const text = allocateUTF8(name);
  const at = UTF8ToString(Module._tuvik_web_centre_of(text));
  Module._free(text);
  if (!at) return null;
  const { x, y } = JSON.parse(at), box = Module.canvas.getBoundingClientRect();
  return { x: box.left + x, y: box.top + y };
};

// The app's last frame (0 before its first), and a hold after frame `frame` (0: on again), so that
// a picture of that very frame can be taken.
Module.tuvikFrame = () => Module._tuvik_web_frame();
Module.tuvikHold = (frame) => Module._tuvik_web_hold(frame);
