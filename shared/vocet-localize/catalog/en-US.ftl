# vocet-localize — en-US catalog

# === generic actions ===
save = Save
load = Load
open = Open
close = Close
cancel = Cancel
confirm = OK
yes = Yes
no = No
delete = Delete
edit = Edit
new = New

# === state ===
play = Play
pause = Pause
resume = Resume
stop = Stop

# === menus ===
file = File
view = View
help = Help
settings = Settings
exit = Exit

# === common chrome (reusable by all Glimra apps) ===
# Each app creates ids with its own prefix only for texts this section does not cover.
search = Search
language = Language
undo = Undo
redo = Redo
cut = Cut
copy = Copy
paste = Paste
select-all = Select All
open-dots = Open…
save-as = Save As…
close-tab = Close Tab
find-in-file = Find in File
find-in-project = Find in Project
symbols = Symbols
goto-definition = Go to Definition
terminal = Terminal
command-palette = Command Palette
minimap = Minimap
cycle-theme = Cycle Theme
editing = Editing
about = About
refresh = Refresh
reconnect = Reconnect

# === message levels ===
info = Info
warning = Warning
error = Error
success = Done

# === interpolation ===
# Examples with arguments: $name is a name; $count, a number already written as text.
welcome-user = Welcome, { $name }.
items-count = { $count } items.

# === quorin (overlay modules) ===
quorin-about = About quorin
quorin-analysis = Analysis
quorin-angles = Angles
quorin-apply-to-birth = Apply to the birth
quorin-arc-year-key = Arc↔year key
quorin-astronomy = Astronomy
quorin-bad-date = Invalid date (use YYYY-MM-DD)
quorin-bad-time = Invalid time (use HH:MM)
quorin-chart-new = New chart
quorin-chart-reloaded = Chart reloaded from disk
quorin-chart-today = Today's chart
quorin-clear-selection = Clear the selection
quorin-contact-needs-name = The contact needs a name
quorin-coord-labels = Coordinate labels
quorin-cut-pick-group = Cut — pick a target group and paste
quorin-cut-select-group = Cut — select a target group and paste
quorin-data-tree = Data tree
quorin-delete-chart = Delete the chart
quorin-delete-contact = Delete the contact
quorin-delete-group = Delete the group
quorin-delete-selection = Delete the selection
quorin-dup-pick = Duplicate: select a chart or a contact
quorin-enable-fixed-stars = Turn on the «Fixed stars» layer (Layers menu).
quorin-enable-lots = Turn on the «Lots» layer (Layers menu).
quorin-enable-midpoints = Turn on the «Midpoints» layer (Layers menu).
quorin-enable-uranian = Turn on the «Uranian» layer (Layers menu) to see the 90° dial's groups.
quorin-ephemerides = Ephemerides
quorin-example-opened = The example chart is open
quorin-harmonic = Harmonic
quorin-demo-title = Sample chart (Lima)
quorin-mosaic = mosaic
quorin-my-location = My location
quorin-nadir = Nadir (hemisphere below the horizon)
quorin-new-chart = New chart
quorin-new-chart-example = New chart (example)
quorin-new-contact = New contact
quorin-new-group = New group
quorin-new-group-item = New group
quorin-new-subgroup = New subgroup
quorin-no-filechooser = quorin: could not launch zandor-filechooser
quorin-no-place = (no place)
quorin-no-root-layout = no root layout
quorin-paste-bad-target = Paste: invalid target
quorin-paste-here = Paste here
quorin-paste-no-move = Paste: charts do not move between contacts
quorin-paste-nothing = Paste: nothing was cut
quorin-paste-pick-group = Paste: pick a target group (or deselect for the root)
quorin-pick-city = Pick a city or type valid lat/lon
quorin-pick-contact = New chart: pick or name a contact
quorin-pick-group-export = Select a group to export
quorin-print = Printing
quorin-radix-asc = Ascensional radix (SistemaRQ)
quorin-rect-needs-event = Rectifier: load at least one event (age)
quorin-rect-needs-sweep = Rectifier: run the sweep first
quorin-reload-chart = Reload the chart from disk
quorin-reload-from-disk = Reload from disk
quorin-remove-from-body = Remove the selection from the body
quorin-rotation = Rotation
quorin-save-pick = Save: select a chart (overwrites) or a contact (creates)
quorin-save-to-library = Save the chart to the library
quorin-see-nadir = See the nadir ↓
quorin-see-triggers = see triggers
quorin-see-zenith = See the zenith ↑
quorin-sky-computing = Observer's sky — computing…
quorin-empty = (empty)
quorin-sun-below-horizon = Sun below the horizon — no shadow
quorin-tabs = tabs
quorin-tide-equilibrium-note = MVP: generating force, without the basin's hydrodynamic response.
quorin-tile-carta = chart
quorin-astrocarto-leyenda = MC solid · IC dashed · Asc/Desc curves · • natal place
# $pasajes, $huecos and $total: counts of passages, gaps and combinations, as digits.
quorin-corpus-header = { $pasajes } passages · { $huecos } gaps · { $total } combos
# Names the example corpus file.
quorin-corpus-vacio = (no passages — write your corpus in quorin-corpus/ejemplo.ron)
quorin-tools-panel = Tools panel
quorin-tree = TREE
quorin-use-now = Use the current instant (now)
quorin-where-am-i = Where am I?
quorin-zenith = Zenith (visible sky)
quorin-btn-save-transit = 💾 Save transit as free chart
quorin-btn-save-progressed = 💾 Save progressed as free chart
quorin-btn-save-return = 💾 Save return as free chart
# $title: the chart's title; $asc and $mc: degrees already formatted.
quorin-header = quorin · { $title } · Asc { $asc }° · MC { $mc }°
quorin-demo-subtitle = computed by quorin-engine (VSOP2013)
# Status bar: $ms computing time; $layers, $overlays, $aspects counts.
quorin-status = { $ms } ms · { $layers } layers · { $overlays } overlays · { $aspects } aspects
quorin-status-error = error: { $err }
quorin-overlay-transit = transit
quorin-overlay-progression = progression
quorin-overlay-solar-arc = solar arc
quorin-overlay-uranian = uranian
quorin-overlay-lots = lots
quorin-overlay-fixed-stars = fixed stars
quorin-overlay-midpoints = midpoints
quorin-harmonic-label = harmonic
quorin-tile-modulos = modules
quorin-tile-armonico = harmonic
quorin-tile-cuerpos = bodies
quorin-tile-aspectos = aspects
quorin-tile-box-graph = aspectarian
quorin-tile-cualidades = qualities
quorin-elementos = elements
quorin-modalidades = modalities
quorin-polaridad = polarity
quorin-elem-fuego = fire
quorin-elem-tierra = earth
quorin-elem-aire = air
quorin-elem-agua = water
quorin-mod-cardinal = cardinal
quorin-mod-fijo = fixed
quorin-mod-mutable = mutable
quorin-pol-yang = yang
quorin-pol-yin = yin
quorin-tile-astrocarto = astrocartography
quorin-tile-cartas = saved charts
quorin-cartas-duplicar = + duplicate current
quorin-cartas-vacio = (empty — duplicate current or drop JSONs in the dir)
quorin-tile-corpus = corpus
quorin-tile-lotes = lots
quorin-tile-estrellas-fijas = fixed stars
quorin-tile-puntos-medios = midpoints
quorin-tile-uraniano = uranian dial 90°
quorin-tile-cross-transit = cross · transit
quorin-tile-cross-progression = cross · progression
quorin-tile-cross-solar-arc = cross · solar arc