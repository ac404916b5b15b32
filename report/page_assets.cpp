#include "report/page_assets.h"

namespace report {

const std::string_view PAGE_STYLE = R"css(
:root {
  color-scheme: light dark;
  --bg: #ffffff; --fg: #1b1b1b; --muted: #5a5a5a; --line: #d4d4d4; --panel: #f6f6f6;
  --pass-bg: #e3f3e6; --pass-fg: #0b5a20; --fail-bg: #fde4e6; --fail-fg: #8f0f1f;
  --none-bg: #efefef; --none-fg: #4a4a4a; --change: #c45a00; --link: #0b57d0;
}
@media (prefers-color-scheme: dark) {
  :root {
    --bg: #151515; --fg: #e8e8e8; --muted: #a8a8a8; --line: #3c3c3c; --panel: #202020;
    --pass-bg: #143a1e; --pass-fg: #a6e3b3; --fail-bg: #4a1219; --fail-fg: #ffb3bc;
    --none-bg: #2a2a2a; --none-fg: #c8c8c8; --change: #ffa04d; --link: #8ab4f8;
  }
}
body { margin: 1rem 1.5rem; background: var(--bg); color: var(--fg);
       font: 14px/1.45 system-ui, -apple-system, "Segoe UI", sans-serif; }
a { color: var(--link); }
h1 { font-size: 1.4rem; margin: 0 0 .5rem; }
h2 { font-size: 1.15rem; margin: 1.5rem 0 .5rem; }
h3 { font-size: 1rem; margin: 1rem 0 .25rem; }
code, pre { font-family: ui-monospace, "SFMono-Regular", Menlo, Consolas, monospace; }
#run-summary { display: grid; grid-template-columns: max-content auto; gap: .1rem 1rem; }
#run-summary dt { color: var(--muted); }
#run-summary dd { margin: 0; }
#change-summary { font-weight: 600; color: var(--change); }
#status-filter { margin: .75rem 0; }
#status-filter a { margin-right: .75rem; }
#status-filter a[aria-current="true"] { font-weight: 700; text-decoration: none; color: var(--fg); }
.table-scroll { overflow-x: auto; }
#results { border-collapse: collapse; }
#results th, #results td { border: 1px solid var(--line); padding: .3rem .5rem; text-align: left;
                           vertical-align: top; }
#results thead th { background: var(--panel); font-weight: 600; }
.run-label { font-weight: 700; display: block; }
.run-platform, .run-tool, .run-suite, .run-date, .run-counts { display: block; font-weight: 400;
                                                               color: var(--muted); }
.test-name code { font-weight: 600; }
.description { color: var(--muted); margin: .2rem 0 0; max-width: 48rem; font-weight: 400; }
td.cell a { text-decoration: none; color: inherit; display: block; }
td.cell[data-verdict="pass"] { background: var(--pass-bg); color: var(--pass-fg); }
td.cell[data-verdict="fail"] { background: var(--fail-bg); color: var(--fail-fg); font-weight: 600; }
td.cell[data-verdict="none"] { background: var(--none-bg); color: var(--none-fg); }
td.cell[data-change="newly-failing"], td.cell[data-change="fixed"] {
  outline: 3px solid var(--change); outline-offset: -3px; }
.change-note { display: block; font-size: .85em; color: var(--change); font-weight: 700; }
.location, .error { color: var(--muted); }
details.transcript { margin: .25rem 0; border: 1px solid var(--line); border-radius: 4px; }
details.transcript > summary { padding: .3rem .5rem; cursor: pointer; background: var(--panel); }
details.transcript[data-verdict="fail"] > summary { color: var(--fail-fg); font-weight: 600; }
.transcript-body { padding: .5rem; }
/* A page of many runs holds thousands of transcripts: the browser lays out only those near the
   screen, and a link, a search or the filter still finds the others. */
section.test-transcripts { content-visibility: auto; contain-intrinsic-size: auto 12rem; }
pre.output { margin: .25rem 0 0; padding: .5rem; overflow-x: auto; white-space: pre-wrap;
             overflow-wrap: anywhere; background: var(--panel); border-radius: 4px; }
body[data-filter="failed"] .test-row[data-failed="false"],
body[data-filter="failed"] .test-transcripts[data-failed="false"],
body[data-filter="changed"] .test-row[data-changed="false"],
body[data-filter="changed"] .test-transcripts[data-changed="false"] { display: none; }
)css";

const std::string_view PAGE_SCRIPT = R"js(
(function () {
  "use strict";
  var status = new URLSearchParams(window.location.search).get("status");
  if (status !== "failed" && status !== "changed") status = "all";
  document.body.setAttribute("data-filter", status);
  var links = document.querySelectorAll("#status-filter a[data-filter]");
  for (var i = 0; i < links.length; i++) {
    var current = links[i].getAttribute("data-filter") === status;
    links[i].setAttribute("aria-current", current ? "true" : "false");
  }
})();
)js";

const std::string_view PAGE_POLICY =
    "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; "
    "base-uri 'none'; form-action 'none'";

}  // namespace report
