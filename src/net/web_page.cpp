#include "net/web_page.h"

namespace wx {
namespace {

// The whole page. It asks only this server: the screen picture every half
// second, the last period every two seconds (both answered with 304 while
// nothing changed), and the run's periods once, then only the ones after the
// newest it holds. Server text goes into the page through textContent only.
constexpr std::string_view kPage = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>wx42 weather station</title>
<style>
:root { --ink: #1a1a1a; --muted: #5a5a5a; --line: #d8dce3; --card: #ffffff; --page: #f2f4f7; }
* { box-sizing: border-box; }
body { margin: 0; padding: 12px; background: var(--page); color: var(--ink);
       font: 16px/1.35 system-ui, -apple-system, "Segoe UI", Roboto, "DejaVu Sans", sans-serif; }
header { display: flex; flex-wrap: wrap; align-items: baseline; gap: 4px 16px; margin: 0 0 12px; }
h1 { font-size: 1.4rem; margin: 0; }
h2 { font-size: 1.1rem; margin: 0 0 8px; }
#status { color: #fff; background: #aa0000; border-radius: 4px; padding: 2px 8px; font-size: 0.9rem; }
#status[hidden] { display: none; }
#updated { color: var(--muted); font-size: 0.9rem; }
.card { background: var(--card); border: 1px solid var(--line); border-radius: 8px; padding: 12px; }
#top { display: grid; grid-template-columns: minmax(0, 1fr); gap: 12px; margin-bottom: 12px; }
@media (min-width: 1000px) { #top { grid-template-columns: minmax(0, 1fr) minmax(360px, 460px); align-items: start; } }
#screen-box { max-width: 1280px; }
#screen { display: block; width: 100%; max-width: 1280px; height: auto; aspect-ratio: 4 / 3;
          image-rendering: pixelated; background: #000; }
#values { width: 100%; max-width: 560px; border-collapse: collapse; font-variant-numeric: tabular-nums; }
#values th, #values td { padding: 4px 5px; border-bottom: 1px solid var(--line); text-align: left; }
#values th { font-weight: normal; color: var(--muted); }
#values td.value { text-align: right; font-weight: 600; font-size: 1.1rem; white-space: nowrap; }
#values td.unit { color: var(--muted); white-space: nowrap; }
@media (min-width: 481px) { #values th { white-space: nowrap; } }
@media (max-width: 480px) { #values td#period-time { white-space: normal; } }
#values tr.group th { padding-top: 12px; color: var(--ink); font-weight: 600; }
#no-period { color: var(--muted); margin: 8px 0; }
#no-period[hidden] { display: none; }
#plots { display: grid; grid-template-columns: minmax(0, 1fr); gap: 12px; }
@media (min-width: 700px) { #plots { grid-template-columns: repeat(2, minmax(0, 1fr)); } }
@media (min-width: 1100px) { #plots { grid-template-columns: repeat(3, minmax(0, 1fr)); } }
.plot-head { display: flex; justify-content: space-between; align-items: baseline; gap: 8px; }
.plot-title { font-weight: 600; overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
.plot-latest { font-size: 1.8rem; font-weight: 700; font-variant-numeric: tabular-nums; white-space: nowrap; }
.plot-latest small { font-size: 0.9rem; font-weight: normal; color: var(--muted); margin-left: 4px; }
.plot canvas { display: block; width: 100%; height: 170px; }
#plots-note { color: var(--muted); }
</style>
</head>
<body>
<header>
  <h1>wx42 weather station</h1>
  <span id="updated"></span>
  <span id="status" hidden>connection lost, retrying</span>
</header>
<div id="top">
  <section class="card" id="screen-box">
    <img id="screen" alt="The station's screen">
  </section>
  <section class="card">
    <h2>Last period</h2>
    <p id="no-period">waiting for the first answer</p>
    <table id="values"><tbody></tbody></table>
  </section>
</div>
<section>
  <h2>Last 24 hours</h2>
  <p id="plots-note">no periods yet</p>
  <div id="plots"></div>
</section>
<script>
'use strict';
(function () {
  const DASH = '\u2013';
  const DAY_MS = 24 * 3600 * 1000;
  // The program's own colours, the ones that read well on a light background.
  const COLOURS = ['#0000aa', '#00aa00', '#aa0000', '#00aaaa', '#aa00aa', '#aa5500', '#5555ff', '#ff5555', '#555555'];

  // ---------------------------------------------------------------- fetching

  // Each source remembers its ETag; a failed fetch marks the connection lost
  // until any source gets an answer again.
  const failed = new Set();
  function setConnection(source, ok) {
    if (ok) failed.delete(source); else failed.add(source);
    document.getElementById('status').hidden = failed.size === 0;
  }

  // Returns the response, or null when the fetch failed (already reported).
  async function get(source, url, etag) {
    const headers = {};
    if (etag) headers['If-None-Match'] = etag;
    try {
      const response = await fetch(url, { cache: 'no-cache', headers: headers });
      setConnection(source, response.ok || response.status === 304 || response.status === 503);
      return response;
    } catch (e) {
      setConnection(source, false);
      return null;
    }
  }

  // Runs task every ms milliseconds, never two at once.
  function every(ms, task) {
    let busy = false;
    const run = async function () {
      if (busy) return;
      busy = true;
      try { await task(); } catch (e) { console.error(e); } finally { busy = false; }
    };
    run();
    setInterval(run, ms);
  }

  // ---------------------------------------------------------------- the screen

  // Enlarged, the screen keeps its sharp pixels; shrunk, pixels dropped whole
  // would cut letters and lines apart, so it is smoothed instead.
  function fitScreen() {
    const img = document.getElementById('screen');
    if (img.naturalWidth) img.style.imageRendering = img.clientWidth >= img.naturalWidth ? 'pixelated' : 'auto';
  }
  document.getElementById('screen').addEventListener('load', fitScreen);

  let screenTag = null;
  let screenUrl = null;
  async function pollScreen() {
    const response = await get('screen', '/screen.png', screenTag);
    if (!response || response.status !== 200) return;
    const tag = response.headers.get('ETag');
    if (tag && tag === screenTag && screenUrl) return;  // the cached picture again
    const blob = await response.blob();
    const url = URL.createObjectURL(blob);
    document.getElementById('screen').src = url;
    if (screenUrl) URL.revokeObjectURL(screenUrl);
    screenUrl = url;
    screenTag = tag;
  }

  // ---------------------------------------------------------------- the last period

  // Numbers keep the text the server sent ("37.0" stays "37.0") where the
  // browser can tell it; elsewhere the shortest form of the number.
  function parseKeepingText(text) {
    return JSON.parse(text, function (key, value, context) {
      if (typeof value !== 'number') return value;
      return { number: value, text: context && typeof context.source === 'string' ? context.source : String(value) };
    });
  }
  function shown(v) {
    if (v === null || v === undefined) return DASH;
    if (typeof v === 'object' && 'text' in v) return v.text;
    return String(v);
  }
  function numberOf(v) {
    return v !== null && typeof v === 'object' && 'number' in v ? v.number : (typeof v === 'number' ? v : null);
  }

  // "2026-06-01T11:59:30+02:00" as "2026-06-01 11:59:30", the station's own clock.
  function readableTime(iso) {
    if (typeof iso !== 'string') return DASH;
    const m = /^(\d{4}-\d\d-\d\d)T(\d\d:\d\d:\d\d)/.exec(iso);
    return m ? m[1] + ' ' + m[2] : iso;
  }

  function row(body, label, value, unit, attrs) {
    const tr = document.createElement('tr');
    const th = document.createElement('th');
    th.textContent = label;
    const td = document.createElement('td');
    td.className = 'value';
    td.textContent = value;
    for (const name in attrs || {}) td.setAttribute(name, attrs[name]);
    tr.append(th, td);
    if (unit === null) {
      td.colSpan = 2;  // a text wider than a number, without a unit
    } else {
      const u = document.createElement('td');
      u.className = 'unit';
      u.textContent = unit || '';
      tr.append(u);
    }
    body.append(tr);
    return td;
  }
  function group(body, label) {
    const tr = document.createElement('tr');
    tr.className = 'group';
    const th = document.createElement('th');
    th.colSpan = 3;
    th.textContent = label;
    tr.append(th);
    body.append(tr);
  }

  let current = null;
  function showCurrent(c) {
    const body = document.createElement('tbody');
    for (const ch of Array.isArray(c.channels) ? c.channels : []) {
      const number = numberOf(ch.number);
      row(body, ch.name || 'channel ' + shown(ch.number), shown(ch.mean), ch.unit,
          { 'data-channel': number === null ? '' : String(number) });
    }
    row(body, 'Wind speed', shown(c.wind_speed), c.wind_speed_unit, { id: 'wind-speed' });
    const d = c.derived || {};
    group(body, 'Derived');
    row(body, 'Sea-level pressure', shown(d.sea_level_pressure), 'hPa');
    row(body, 'Pressure tendency', shown(d.pressure_tendency), 'hPa/3 h');
    row(body, 'Vapour pressure', shown(d.vapour_pressure), 'hPa');
    row(body, 'Dew point', shown(d.dew_point), '\u00b0C');
    row(body, 'Wind direction', d.wind_direction ? String(d.wind_direction) : DASH, '');
    group(body, 'Period');
    const time = row(body, 'Time', readableTime(c.time), null, { id: 'period-time' });
    if (typeof c.time === 'string') time.title = c.time;
    row(body, 'Period', shown(c.period), '');
    row(body, 'Averaging', shown(c.averaging_minutes), 'min');
    const r = c.reception || {};
    row(body, 'Value sets', shown(r.value_sets), '');
    row(body, 'Rejected', shown(r.rejected), '');
    row(body, 'Rejected share', shown(r.rejected_percent), '%');
    row(body, 'Poor reception periods', shown(r.poor_reception_periods), '');
    const table = document.getElementById('values');
    table.replaceChild(body, table.tBodies[0]);
    document.getElementById('no-period').hidden = true;
    document.getElementById('updated').textContent = 'last period ' + readableTime(c.time);
  }

  function showNoPeriod() {
    const table = document.getElementById('values');
    table.replaceChild(document.createElement('tbody'), table.tBodies[0]);
    const note = document.getElementById('no-period');
    note.textContent = 'no period yet';
    note.hidden = false;
    document.getElementById('updated').textContent = '';
  }

  let currentTag = null;
  async function pollCurrent() {
    const response = await get('current', '/api/current.json', currentTag);
    if (!response) return;
    if (response.status === 503) {
      currentTag = null;
      showNoPeriod();
      if (current !== null) {
        // A new run has begun: the old run's periods go too.
        current = null;
        periods = [];
        columns = [];
        loaded = false;
        drawPlots();
      }
      return;
    }
    if (response.status !== 200) return;
    const tag = response.headers.get('ETag');
    const c = parseKeepingText(await response.text());
    if (!c || typeof c !== 'object') return;
    const before = current;
    current = c;
    currentTag = tag;
    showCurrent(c);
    if (before && c.time === before.time && before.period && c.period &&
        numberOf(before.period) === numberOf(c.period)) {
      return;
    }
    // A period number that went down is a new run: its periods replace the old ones.
    const newRun = before !== null && numberOf(c.period) !== null && numberOf(before.period) !== null &&
                   numberOf(c.period) < numberOf(before.period);
    await loadPeriods(newRun);
  }

  // ---------------------------------------------------------------- the run's periods

  // periods: [{t: ms since 1970, row: the object as sent}], oldest first.
  let periods = [];
  let loaded = false;
  let columns = [];        // the series' keys in the server's order
  let stationOffset = 0;   // the station's UTC offset in ms, for the hour labels

  function offsetOf(iso) {
    const m = /([+-])(\d\d):(\d\d)$/.exec(iso);
    if (!m) return /Z$/.test(iso) ? 0 : -new Date(iso).getTimezoneOffset() * 60000;
    return (m[1] === '-' ? -1 : 1) * (Number(m[2]) * 60 + Number(m[3])) * 60000;
  }

  // One fetch of periods at a time; stale until one has succeeded since the
  // last change, so a failed one is tried again on the next tick.
  let periodsQueue = Promise.resolve();
  let periodsStale = true;
  let periodsPending = 0;
  function loadPeriods(fresh) {
    periodsStale = true;
    ++periodsPending;
    periodsQueue = periodsQueue.then(function () { return fetchPeriods(fresh); })
                               .catch(function (e) { console.error(e); })
                               .finally(function () { --periodsPending; });
    return periodsQueue;
  }

  async function fetchPeriods(fresh) {
    let url = '/api/periods.json';
    const newest = periods.length ? periods[periods.length - 1].row.time : null;
    if (loaded && !fresh && newest) url += '?since=' + encodeURIComponent(newest);
    const response = await get('periods', url, null);
    if (!response) return;
    if (response.status !== 200) {
      loaded = false;  // the next try asks for them all
      return;
    }
    const list = await response.json();
    if (!Array.isArray(list)) return;
    if (!url.includes('?')) {
      periods = [];
      columns = [];
    }
    loaded = true;
    periodsStale = false;
    for (const r of list) {
      if (!r || typeof r.time !== 'string') continue;
      const t = Date.parse(r.time);
      if (isNaN(t)) continue;
      if (periods.length && t <= periods[periods.length - 1].t) continue;
      periods.push({ t: t, row: r });
      for (const key of Object.keys(r)) {
        if (key !== 'time' && !columns.includes(key)) columns.push(key);
      }
      stationOffset = offsetOf(r.time);
    }
    // wind_speed last, after the channels.
    columns = columns.filter(function (k) { return k !== 'wind_speed'; })
                     .concat(columns.includes('wind_speed') ? ['wind_speed'] : []);
    if (periods.length) {
      const start = periods[periods.length - 1].t - DAY_MS;
      let first = 0;
      while (first < periods.length && periods[first].t < start) ++first;
      if (first) periods = periods.slice(first);
    }
    drawPlots();
  }

  // "Luft [°C]" as name and unit.
  function titleOf(key) {
    if (key === 'wind_speed') {
      return { name: 'Wind speed', unit: current && current.wind_speed_unit ? String(current.wind_speed_unit) : '' };
    }
    const m = /^(.*?) \[(.*)\]$/.exec(key);
    return m ? { name: m[1], unit: m[2] } : { name: key, unit: '' };
  }

  function fixed(v) {
    return v === null ? DASH : (Math.abs(v) >= 1e6 ? String(v) : v.toFixed(1));
  }

  const cards = new Map();
  function cardFor(key, index) {
    let card = cards.get(key);
    if (card) return card;
    const box = document.createElement('div');
    box.className = 'card plot';
    const head = document.createElement('div');
    head.className = 'plot-head';
    const title = document.createElement('span');
    title.className = 'plot-title';
    const latest = document.createElement('span');
    latest.className = 'plot-latest';
    head.append(title, latest);
    const canvas = document.createElement('canvas');
    box.append(head, canvas);
    card = { box: box, title: title, latest: latest, canvas: canvas, colour: COLOURS[index % COLOURS.length] };
    cards.set(key, card);
    return card;
  }

  function drawPlots() {
    const plots = document.getElementById('plots');
    const shownKeys = [];
    columns.forEach(function (key, index) {
      const values = periods.map(function (p) { const v = p.row[key]; return typeof v === 'number' ? v : null; });
      if (!values.some(function (v) { return v !== null; })) return;
      const card = cardFor(key, index);
      const t = titleOf(key);
      card.title.textContent = t.unit ? t.name + ' [' + t.unit + ']' : t.name;
      card.title.title = card.title.textContent;
      const last = values[values.length - 1];
      card.latest.textContent = fixed(last);
      if (t.unit) {
        const small = document.createElement('small');
        small.textContent = t.unit;
        card.latest.append(small);
      }
      card.values = values;
      shownKeys.push(key);
    });
    // The cards in the columns' order, without the ones that hold no value now.
    plots.replaceChildren.apply(plots, shownKeys.map(function (k) { return cards.get(k).box; }));
    document.getElementById('plots-note').hidden = shownKeys.length > 0;
    for (const key of shownKeys) drawChart(cards.get(key));
  }

  function drawChart(card) {
    const canvas = card.canvas;
    const ratio = window.devicePixelRatio || 1;
    const cssWidth = canvas.clientWidth || 300;
    const cssHeight = canvas.clientHeight || 170;
    canvas.width = Math.round(cssWidth * ratio);
    canvas.height = Math.round(cssHeight * ratio);
    const g = canvas.getContext('2d');
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.clearRect(0, 0, cssWidth, cssHeight);
    if (!periods.length) return;

    const values = card.values;
    let lo = Infinity, hi = -Infinity;
    for (const v of values) if (v !== null) { lo = Math.min(lo, v); hi = Math.max(hi, v); }
    const flat = lo === hi;
    const span = flat ? Math.max(1, Math.abs(lo) * 0.01) : hi - lo;
    const top = flat ? lo + span : hi, bottom = flat ? lo - span : lo;

    g.font = '12px system-ui, sans-serif';
    const labelWidth = Math.max(g.measureText(fixed(hi)).width, g.measureText(fixed(lo)).width);
    const left = Math.ceil(labelWidth) + 10, right = cssWidth - 8, upper = 8, lower = cssHeight - 22;
    const end = periods[periods.length - 1].t, start = end - DAY_MS;
    const x = function (t) { return left + (t - start) / DAY_MS * (right - left); };
    const y = function (v) { return lower - (v - bottom) / (top - bottom) * (lower - upper); };

    // Frame, the min and max lines and their labels.
    g.strokeStyle = '#d8dce3';
    g.lineWidth = 1;
    g.strokeRect(left + 0.5, upper + 0.5, right - left, lower - upper);
    g.fillStyle = '#444';
    g.textAlign = 'right';
    g.textBaseline = 'middle';
    g.setLineDash([3, 3]);
    for (const v of flat ? [lo] : [hi, lo]) {
      const py = Math.round(y(v)) + 0.5;
      g.beginPath(); g.moveTo(left, py); g.lineTo(right, py); g.stroke();
      g.fillText(fixed(v), left - 4, py);
    }
    g.setLineDash([]);

    // Hour ticks; a label every few hours as the width allows, in the station's time.
    const HOUR = 3600000;
    const every = (right - left) / 24 >= 28 ? 2 : (right - left) / 24 >= 11 ? 3 : 6;
    g.textAlign = 'center';
    g.textBaseline = 'top';
    g.strokeStyle = '#888';
    for (let h = Math.ceil((start + stationOffset) / HOUR) * HOUR - stationOffset; h <= end; h += HOUR) {
      const px = Math.round(x(h)) + 0.5;
      const hour = Math.round(((h + stationOffset) / HOUR) % 24 + 24) % 24;
      const major = hour % every === 0;
      g.beginPath(); g.moveTo(px, lower); g.lineTo(px, lower + (major ? 6 : 3)); g.stroke();
      if (major && px > left + 8 && px < right - 8) g.fillText(String(hour).padStart(2, '0'), px, lower + 7);
    }

    // The line: broken by a missing value and by a pause of more than three periods.
    const steps = [];
    for (let i = 1; i < periods.length; ++i) steps.push(periods[i].t - periods[i - 1].t);
    steps.sort(function (a, b) { return a - b; });
    const gap = steps.length ? steps[steps.length >> 1] * 3 : Infinity;
    g.strokeStyle = card.colour;
    g.fillStyle = card.colour;
    g.lineWidth = 2;
    g.lineJoin = 'round';
    g.beginPath();
    let drawing = false, lastT = 0, lonely = [];
    for (let i = 0; i < periods.length; ++i) {
      const v = values[i];
      if (v === null) { drawing = false; continue; }
      const px = x(periods[i].t), py = y(v);
      if (drawing && periods[i].t - lastT <= gap) {
        g.lineTo(px, py);
      } else {
        g.moveTo(px, py);
        const next = i + 1 < periods.length ? values[i + 1] : null;
        if (next === null || periods[i + 1].t - periods[i].t > gap) lonely.push([px, py]);
      }
      drawing = true;
      lastT = periods[i].t;
    }
    g.stroke();
    // A value between two gaps is a dot, or it would not show.
    for (const p of lonely) { g.beginPath(); g.arc(p[0], p[1], 2, 0, 2 * Math.PI); g.fill(); }
  }

  let resizeTimer = 0;
  window.addEventListener('resize', function () {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(function () {
      fitScreen();
      for (const card of cards.values()) if (card.box.isConnected) drawChart(card);
    }, 100);
  });

  every(500, pollScreen);
  every(2000, pollCurrent);
  every(2000, async function () { if ((!loaded || periodsStale) && !periodsPending) await loadPeriods(!loaded); });
})();
</script>
</body>
</html>
)html";

}  // namespace

std::string_view webPage() { return kPage; }

}  // namespace wx
