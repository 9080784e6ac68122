// The game's data package: vornick.data holds the scene, the art and the
// sound recipes, file after file, and this puts them into the module's
// file system before main runs. The build fills in the list of files
// (path, start, end) and the package's size, and puts this file first in
// vornick.js. The package is asked for as this runs, while the module
// compiles.
var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  'use strict';
  const FILES = @FILES@;
  const SIZE = @SIZE@;
  let arrived = null;
  let onArrived = null;

  const xhr = new XMLHttpRequest();
  xhr.open('GET', 'vornick.data', true);
  xhr.responseType = 'arraybuffer';
  // What the page's progress bar reads.
  xhr.onprogress = function (e) {
    if (Module.setStatus) Module.setStatus('Downloading data... (' + e.loaded + '/' + (e.total || SIZE) + ')');
  };
  xhr.onerror = function () { throw new Error('NetworkError for: vornick.data'); };
  xhr.onload = function () {
    if (xhr.status !== 200 && xhr.status !== 304 && !(xhr.status === 0 && xhr.response)) {
      throw new Error(xhr.statusText + ' : ' + xhr.responseURL);
    }
    arrived = xhr.response;
    if (onArrived) onArrived(arrived);
  };
  xhr.send(null);

  // Each file is made as a node of the in-memory file system over its own
  // part of the package (no copy, no path looked up per file); the folders
  // once each.
  function fill(buffer) {
    const bytes = new Uint8Array(buffer);
    const folders = new Map();
    const folder = function (dir) {
      let node = folders.get(dir);
      if (!node) {
        const at = dir.lastIndexOf('/');
        if (at > 0) folder(dir.slice(0, at));
        FS.createPath(dir.slice(0, at) || '/', dir.slice(at + 1), true, true);
        node = FS.lookupPath(dir).node;
        folders.set(dir, node);
      }
      return node;
    };
    for (const [path, start, end] of FILES) {
      const at = path.lastIndexOf('/');
      const parent = folder(path.slice(0, at));
      const name = path.slice(at + 1);
      const data = bytes.subarray(start, end);
      // A regular file readable and writable by all (0100666).
      const node = MEMFS.createNode(parent, name, 33206, 0);
      node.contents = data;
      node.usedBytes = data.length;
    }
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    Module.addRunDependency('vornick.data');
    const done = function (buffer) {
      fill(buffer);
      Module.removeRunDependency('vornick.data');
    };
    if (arrived) done(arrived);
    else onArrived = done;
  });
})();
