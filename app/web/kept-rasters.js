// Reads the first frame's rasters kept from the last visit (IndexedDB, as
// page.js keeps them) and decodes them, on a thread of its own: the page's
// thread is busy starting the game, and each step of reading a picture
// there would wait behind it. The page sends the database's name; the
// answer is the rasters' ids with their images (transferred), or what went
// wrong.
'use strict';

function fail(e) {
  self.postMessage({ error: String((e && e.message) || e) });
}

self.onmessage = function (e) {
  if (!self.indexedDB || !self.createImageBitmap) return fail('no IndexedDB or ImageBitmap in a worker');
  const r = indexedDB.open(e.data, 1);
  r.onupgradeneeded = function () { r.result.createObjectStore('rasters'); };
  r.onerror = function () { fail(r.error); };
  r.onblocked = function () { fail('blocked'); };
  r.onsuccess = function () {
    const db = r.result;
    let tx;
    try {
      tx = db.transaction('rasters', 'readonly');
    } catch (err) {
      db.close();
      return fail(err);
    }
    const store = tx.objectStore('rasters');
    const keys = store.getAllKeys(), blobs = store.getAll();
    tx.onabort = tx.onerror = function () { fail(tx.error); };
    tx.oncomplete = function () {
      db.close();
      Promise.all(blobs.result.map(function (b) { return createImageBitmap(b).catch(function () { return null; }); }))
        .then(function (images) {
          const ids = [], taken = [];
          images.forEach(function (image, i) {
            if (!image) return;
            ids.push(keys.result[i]);
            taken.push(image);
          });
          self.postMessage({ ids: ids, images: taken }, taken);
        });
    };
  };
};
