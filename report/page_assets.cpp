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
/* The grid scrolls inside its own box, so that its header row and its test column stay in view
   whichever way it scrolls. */
.matrix-scroll { overflow: auto; max-height: calc(100vh - 2rem); }
#results.matrix thead th { position: sticky; top: 0; z-index: 2; }
#results.matrix th.test-name { position: sticky; left: 0; z-index: 1; background: var(--bg);
                               min-width: 12rem; max-width: 22rem; }
#results.matrix thead th.corner { left: 0; z-index: 3; }
#results.matrix th.run { min-width: 8rem; max-width: 14rem; }
#results.matrix td.cell { min-width: 8rem; max-width: 16rem; }
#results.matrix .description { display: -webkit-box; -webkit-box-orient: vertical;
                               -webkit-line-clamp: 3; overflow: hidden; }
#results { border-collapse: collapse; }
#results th, #results td { border: 1px solid var(--line); padding: .3rem .5rem; text-align: left;
                           vertical-align: top; }
#results thead th { background: var(--panel); font-weight: 600; }
.run-label { font-weight: 700; display: block; overflow-wrap: anywhere; }
.run-baseline, .run-history, .run-counts { display: block; font-weight: 400; color: var(--muted);
                                           font-size: .9em; }
.source { display: block; font-size: .85em; color: var(--muted); }
#failures ul { margin: .25rem 0 1rem; padding-left: 1.25rem; }
#failures li { margin: .15rem 0; }
#failures .message { color: var(--fail-fg); }
.no-match { display: none; font-weight: 600; }
body[data-filter="failed"][data-none-failed] .no-match[data-for="failed"],
body[data-filter="changed"][data-none-changed] .no-match[data-for="changed"] { display: block; }
body[data-filter="failed"][data-none-failed] #results,
body[data-filter="changed"][data-none-changed] #results { display: none; }
table.runs { border-collapse: collapse; }
table.runs th, table.runs td { border: 1px solid var(--line); padding: .2rem .4rem; text-align: left; }
.test-name code { font-weight: 600; }
.description { color: var(--muted); margin: .2rem 0 0; max-width: 48rem; font-weight: 400; }
td.cell a { text-decoration: none; color: inherit; display: block; }
td.cell[data-verdict="pass"] { background: var(--pass-bg); color: var(--pass-fg); }
td.cell[data-verdict="fail"] { background: var(--fail-bg); color: var(--fail-fg); font-weight: 600; }
td.cell[data-verdict="none"] { background: var(--none-bg); color: var(--none-fg); }
/* What the page calls failed is what fails the run: an unexpected pass does, an expected
   failure does not. */
td.cell[data-status="unexpectedly-passing"] { background: var(--fail-bg); color: var(--fail-fg);
                                              font-weight: 600; }
td.cell[data-status="expected-failure"] { background: var(--none-bg); color: var(--none-fg);
                                          font-weight: 400; }
.cell-message { display: block; font-size: .85em; font-weight: 400; overflow-wrap: anywhere; }
.flaky-note { display: block; font-size: .85em; font-weight: 700; color: var(--change); }
.since { display: block; font-size: .8em; font-weight: 400; color: var(--muted); }
.strip { display: flex; flex-wrap: wrap; gap: 1px; margin-top: .2rem; }
.mark { display: inline-block; width: .5rem; height: .8rem; background: var(--none-fg);
        opacity: .45; }
.mark[data-status="passed"], .mark[data-status="flaky"] { background: var(--pass-fg); opacity: 1; }
.mark[data-status="failed"], .mark[data-status="error"], .mark[data-status="interrupted"],
.mark[data-status="unexpectedly-passing"] { background: var(--fail-fg); opacity: 1; }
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
@media (max-width: 40rem) {
  body { margin: .5rem; }
  #results.single thead { display: none; }
  /* On a narrow screen a test's row is a block: its name, its outcome, then its description. */
  #results.single tr.test-row { display: grid; grid-template-columns: minmax(0, 1fr) auto;
                                border-bottom: 1px solid var(--line); padding: .25rem 0; }
  #results.single th.test-name { display: contents; }
  #results.single tr.test-row > *, #results.single th.test-name > * { order: 4; border: none; }
  #results.single th.test-name > a:first-child { order: 1; grid-column: 1; min-width: 0;
                                                overflow-wrap: anywhere; }
  #results.single td.cell { order: 2; grid-column: 2; }
  #results.single .source, #results.single .description { order: 3; grid-column: 1 / -1; }
  #results.single td.failure { order: 5; grid-column: 1 / -1; }
  #results.matrix .description, #results.matrix .source { display: none; }
  #results.matrix th.test-name { min-width: 8rem; max-width: 10rem; overflow-wrap: anywhere; }
}
body[data-filter="failed"] .test-row[data-failed="false"],
body[data-filter="failed"] .test-transcripts[data-failed="false"],
body[data-filter="changed"] .test-row[data-changed="false"],
body[data-filter="changed"] .test-transcripts[data-changed="false"] { display: none; }
)css";

const std::string_view PAGE_SCRIPT = R"js(
(function () {
  "use strict";
  var status = new URLSearchParams(window.location.search).get("status");
  // A filter the page does not offer (changed, without a baseline) shows all.
  if (status !== "failed" && status !== "changed") {
    status = "all";
  } else if (!document.querySelector('#status-filter a[data-filter="' + status + '"]')) {
    status = "all";
  }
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
