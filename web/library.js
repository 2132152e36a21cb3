// The page's side of the platform (src/platform/window_web.cpp): each function hands over to
// the page's script (page.js), which sets Module.vantorPage before the viewer runs.
mergeInto(LibraryManager.library, {
  vantor_page_present: function (rgba, width, height) {
    Module.vantorPage.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
  },
  vantor_page_caption: function (text) {
    Module.vantorPage.caption(UTF8ToString(text));
  },
  vantor_page_notify: function (text) {
    Module.vantorPage.notify(UTF8ToString(text));
  },
  vantor_page_issue: function (file, words) {
    Module.vantorPage.issue(UTF8ToString(file), UTF8ToString(words));
  },
  vantor_page_report: function (title, text) {
    Module.vantorPage.report(UTF8ToString(title), UTF8ToString(text));
  },
  vantor_page_choose: function () {
    Module.vantorPage.choose();
  },
  vantor_page_fullscreen: function (on) {
    Module.vantorPage.fullscreen(on !== 0);
  },
  vantor_page_wait: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.vantorPage.wait(milliseconds, wakeUp);
    });
  },
});
