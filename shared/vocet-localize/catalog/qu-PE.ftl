# vocet-localize — qu-PE (Runasimi, variante sureña).
# Nota para quien revise: este catálogo es un punto de partida, escrito por alguien que no es
# hablante nativo, a partir de fuentes escritas accesibles; pide la corrección de un hablante
# fluido. Las zonas más delicadas son el plural (sufijo -kuna, que no va tras un número), los
# sufijos de caso (-pa, -wan) y la cortesía (-yki). Los términos técnicos de astronomía y
# astrología, y los nombres de capas que los menús muestran en castellano, quedan como préstamos.

# === llapanpaq ruwaykuna ===
save = Waqaychay
load = Kargay
open = Kichay
close = Wichq'ay
cancel = Saqiy
confirm = Chaskiy
yes = Arí
no = Manam
delete = Chinkachiy
edit = Allichay
new = Musuq

# === imayna kasqan ===
play = Purichiy
pause = Samachiy
resume = Hukmanta purichiy
stop = Sayachiy

# === menúkuna ===
file = Archivo
view = Qhawana
help = Yanapay
settings = Kamachina
exit = Lluqsiy

# === chrome común (llapan Glimra appkunapaq) ===
# Sapa app kikin prefijowan idta ruwan, kay seccionpi mana kaq qillqakunallapaq.
# (Punto de partida: pide revisión de un hablante nativo.)
search = Maskay
language = Simi
undo = Kutichiy
redo = Hukmanta ruway
cut = Kuchuy
copy = Kopyay
paste = K'askachiy
select-all = Tukuyta akllay
open-dots = Kichay…
save-as = Huk sutiwan waqaychay…
close-tab = Pestañata wichq'ay
find-in-file = Archivopi maskay
find-in-project = Proyectopi maskay
symbols = Unanchakuna
goto-definition = Sut'inchayman riy
terminal = Terminal
command-palette = Kamachiykunap paletan
minimap = Huch'uy mapa
cycle-theme = Temata hukchay
editing = Allichana
about = Kaymanta
refresh = Musuqchay
reconnect = Hukmanta tinkiy

# === willakuypa patankuna ===
info = Willakuy
warning = Paqtataq
error = Pantay
success = Tukusqa

# === interpolación ===
# Argumentowan ejemplokuna: $name huk suti; $count, qillqasqa yupay.
welcome-user = Allin hamusqayki, { $name }.
items-count = { $count } elemento.

# === quorin (overlay módulos) ===
quorin-about = quorinmanta
quorin-analysis = T'aqwiy
quorin-angles = Kuchukuna
quorin-apply-to-birth = Paqariyman churay
quorin-arc-year-key = Arco↔wata tupuna
quorin-astronomy = Astronomía
quorin-bad-date = Mana allin fecha (AAAA-MM-DD hinata qillqay)
quorin-bad-time = Mana allin hora (HH:MM hinata qillqay)
quorin-chart-new = Musuq carta
quorin-chart-reloaded = Carta discomanta hukmanta kargasqa
quorin-chart-today = Kunan p'unchawpa cartan
quorin-clear-selection = Akllasqata qichuy
quorin-contact-needs-name = Contactoqa huk sutitam munan
quorin-coord-labels = Coordenada sutichakuna
quorin-cut-pick-group = Kuchusqa — chayana grupota akllay, hinaspa k'askachiy
quorin-cut-select-group = Kuchusqa — chayana grupota akllaspa k'askachiy
quorin-data-tree = Datokunap sach'an
quorin-delete-chart = Cartata chinkachiy
quorin-delete-contact = Contactota chinkachiy
quorin-delete-group = Grupota chinkachiy
quorin-delete-selection = Akllasqata chinkachiy
quorin-dup-pick = Iskaychay: huk cartata utaq huk contactota akllay
quorin-enable-fixed-stars = «Estrellas fijas» capata hap'ichiy (Capas menúpi).
quorin-enable-lots = «Lotes» capata hap'ichiy (Capas menúpi).
quorin-enable-midpoints = «Puntos medios» capata hap'ichiy (Capas menúpi).
quorin-enable-uranian = «Uraniano» capata hap'ichiy (Capas menúpi) 90° dialpa grupokunanta qhawanaykipaq.
quorin-ephemerides = Efemérides
quorin-example-opened = Ejemplo carta kichasqa
quorin-harmonic = Armónico
quorin-demo-title = Rikuchina carta (Lima)
quorin-mosaic = mosaico
quorin-my-location = Maypi kasqay
quorin-nadir = Nadir (horizontep uranpi kaq kuskan)
quorin-new-chart = Musuq carta
quorin-new-chart-example = Musuq carta (ejemplo)
quorin-new-contact = Musuq contacto
quorin-new-group = Musuq grupo
quorin-new-group-item = Musuq grupo
quorin-new-subgroup = Musuq subgrupo
quorin-no-filechooser = quorin: zandor-filechooser mana qallariyta atirqanchu
quorin-no-place = (mana cheqaq)
quorin-no-root-layout = mana saphi layout kanchu
quorin-paste-bad-target = K'askachiy: chayana mana allinchu
quorin-paste-here = Kaypi k'askachiy
quorin-paste-no-move = K'askachiy: cartakunaqa manam contactokuna chawpinpi astakunchu
quorin-paste-nothing = K'askachiy: manam imapas kuchusqachu
quorin-paste-pick-group = K'askachiy: chayana grupota akllay (utaq saphipaq akllasqata qichuy)
quorin-pick-city = Huk llaqtata akllay utaq allin lat/lon qillqay
quorin-pick-contact = Musuq carta: huk contactota akllay utaq sutichay
quorin-pick-group-export = Hawaman apanapaq huk grupota akllay
quorin-print = Ñit'iy
quorin-radix-asc = Rádix ascensional (SistemaRQ)
quorin-rect-needs-event = Rectificador: hukllatapas eventota kargay (hayk'a watayuq)
quorin-rect-needs-sweep = Rectificador: ñawpaqta barridota purichiy
quorin-reload-chart = Cartata discomanta hukmanta kargay
quorin-reload-from-disk = Discomanta hukmanta kargay
quorin-remove-from-body = Akllasqata cuerpomanta qichuy
quorin-rotation = Muyuy
quorin-save-pick = Waqaychay: huk cartata akllay (patanpi qillqan) utaq huk contactota (musuqta ruwan)
quorin-save-to-library = Cartata bibliotecapi waqaychay
quorin-see-nadir = Nadirta qhaway ↓
quorin-see-triggers = triggerkunata qhaway
quorin-see-zenith = Cénitta qhaway ↑
quorin-sky-computing = Qhawaqpa hanaq pachan — yupachkan…
quorin-empty = (ch'usaq)
quorin-sun-below-horizon = Inti horizontep uranpi — mana llantuyuq
quorin-tabs = pestañakuna
quorin-tide-equilibrium-note = MVP: paqarichiq kallpa, mana cuencap hidrodinámica kutichiyninwan.
quorin-tile-carta = carta
quorin-astrocarto-leyenda = MC hunt'a siq'i · IC ch'iqchi siq'i · Asc/Desc q'iwi siq'ikuna · • paqarisqan llaqta
# $pasajes, $huecos, $total: pasajekunap, t'uqukunap, combinacionkunap yupaynin.
quorin-corpus-header = { $pasajes } pasaje · { $huecos } t'uqu · { $total } combinación
# Ejemplo corpus archivota sutichan.
quorin-corpus-vacio = (mana pasajeyuq — corpusta quorin-corpus/ejemplo.ron nisqapi qillqay)
quorin-tools-panel = Llamk'anakunap panelnin
quorin-tree = SACH'A
quorin-use-now = Kunan pachata llamk'achiy (kunallan)
quorin-where-am-i = ¿Maypitaq kachkani?
quorin-zenith = Cénit (rikukuq hanaq pacha)
quorin-btn-save-transit = 💾 Tránsitota kacharisqa carta hina waqaychay
quorin-btn-save-progressed = 💾 Progresadata kacharisqa carta hina waqaychay
quorin-btn-save-return = 💾 Retornota kacharisqa carta hina waqaychay
# $title: cartap sutin; $asc, $mc: gradokuna.
quorin-header = quorin · { $title } · Asc { $asc }° · MC { $mc }°
quorin-demo-subtitle = quorin-engine nisqawan yupasqa (VSOP2013)
# Estado barrapaq: $ms yupay pacha; $layers, $overlays, $aspects yupaykuna.
quorin-status = { $ms } ms · { $layers } capa · { $overlays } overlay · { $aspects } aspecto
quorin-status-error = pantay: { $err }
quorin-overlay-transit = tránsito
quorin-overlay-progression = progresión
quorin-overlay-solar-arc = arco solar
quorin-overlay-uranian = uraniano
quorin-overlay-lots = lotekuna
quorin-overlay-fixed-stars = est. fijas
quorin-overlay-midpoints = chawpi puntokuna
quorin-harmonic-label = armónico
quorin-tile-modulos = módulokuna
quorin-tile-armonico = armónico
quorin-tile-cuerpos = cuerpokuna
quorin-tile-aspectos = aspectokuna
quorin-tile-box-graph = aspectarian
quorin-tile-cualidades = cualidadkuna
quorin-elementos = elementokuna
quorin-modalidades = modalidadkuna
quorin-polaridad = polaridad
quorin-elem-fuego = nina
quorin-elem-tierra = allpa
quorin-elem-aire = wayra
quorin-elem-agua = yaku
quorin-mod-cardinal = cardinal
quorin-mod-fijo = takyasqa
quorin-mod-mutable = tikrakuq
quorin-pol-yang = yang
quorin-pol-yin = yin
quorin-tile-astrocarto = astrocartografía
quorin-tile-cartas = waqaychasqa cartakuna
quorin-cartas-duplicar = + kunan kaqta iskaychay
quorin-cartas-vacio = (ch'usaq — kunan kaqta iskaychay utaq JSONkunata dirman kopyay)
quorin-tile-corpus = corpus
quorin-tile-lotes = lotekuna
quorin-tile-estrellas-fijas = estrellas fijas
quorin-tile-puntos-medios = chawpi puntokuna
quorin-tile-uraniano = dial uraniano 90°
quorin-tile-cross-transit = cross · tránsito
quorin-tile-cross-progression = cross · progresión
quorin-tile-cross-solar-arc = cross · arco solar