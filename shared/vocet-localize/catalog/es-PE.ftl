# vocet-localize — catálogo es-PE
# Convención: los ids van en kebab-case, en ASCII, en inglés, y son estables.
# La traducción vive en el catálogo, nunca en el id.
# Los comentarios "#" dan contexto donde el id solo no basta.

# === acciones genéricas ===
save = Guardar
load = Cargar
open = Abrir
close = Cerrar
cancel = Cancelar
confirm = Aceptar
yes = Sí
no = No
delete = Eliminar
edit = Editar
new = Nuevo

# === estado ===
play = Reproducir
pause = Pausar
resume = Reanudar
stop = Detener

# === menús ===
file = Archivo
view = Vista
help = Ayuda
settings = Configuración
exit = Salir

# === chrome común (reutilizable por todas las apps Glimra) ===
# Cada app crea ids con su propio prefijo solo para textos que esta sección no cubre.
search = Buscar
language = Idioma
undo = Deshacer
redo = Rehacer
cut = Cortar
copy = Copiar
paste = Pegar
select-all = Seleccionar todo
open-dots = Abrir…
save-as = Guardar como…
close-tab = Cerrar pestaña
find-in-file = Buscar en archivo
find-in-project = Buscar en proyecto
symbols = Símbolos
goto-definition = Ir a definición
terminal = Terminal
command-palette = Paleta de comandos
minimap = Minimapa
cycle-theme = Cambiar tema
editing = Edición
about = Acerca de
refresh = Refrescar
reconnect = Reconectar

# === niveles de mensaje ===
info = Información
warning = Advertencia
error = Error
success = Listo

# === interpolación ===
# Ejemplos con argumentos: $name es un nombre; $count, un número ya escrito como texto.
welcome-user = Bienvenido, { $name }.
items-count = { $count } elementos.

# === quorin (módulos overlay) ===
quorin-about = Acerca de quorin
quorin-analysis = Análisis
quorin-angles = Ángulos
quorin-apply-to-birth = Aplicar al nacimiento
quorin-arc-year-key = Clave arco↔año
quorin-astronomy = Astronomía
quorin-bad-date = Fecha inválida (usa AAAA-MM-DD)
quorin-bad-time = Hora inválida (usa HH:MM)
quorin-chart-new = Carta nueva
quorin-chart-reloaded = Carta recargada de disco
quorin-chart-today = Carta de hoy
quorin-clear-selection = Quitar selección
quorin-contact-needs-name = El contacto necesita un nombre
quorin-coord-labels = Etiquetas de coordenadas
quorin-cut-pick-group = Cortado — elige un grupo destino y pega
quorin-cut-select-group = Cortado — selecciona un grupo destino y pega
quorin-data-tree = Árbol de datos
quorin-delete-chart = Eliminar carta
quorin-delete-contact = Eliminar contacto
quorin-delete-group = Eliminar grupo
quorin-delete-selection = Eliminar selección
quorin-dup-pick = Duplicar: selecciona una carta o un contacto
quorin-enable-fixed-stars = Activa la capa «Estrellas fijas» (menú Capas).
quorin-enable-lots = Activa la capa «Lotes» (menú Capas).
quorin-enable-midpoints = Activa la capa «Puntos medios» (menú Capas).
quorin-enable-uranian = Activa la capa «Uraniano» (menú Capas) para ver los grupos del dial de 90°.
quorin-ephemerides = Efemérides
quorin-example-opened = Carta de ejemplo abierta
quorin-harmonic = Armónico
quorin-demo-title = Carta de muestra (Lima)
quorin-mosaic = mosaico
quorin-my-location = Mi ubicación
quorin-nadir = Nadir (hemisferio bajo el horizonte)
quorin-new-chart = Nueva carta
quorin-new-chart-example = Nueva carta (ejemplo)
quorin-new-contact = Nuevo contacto
quorin-new-group = Grupo nuevo
quorin-new-group-item = Nuevo grupo
quorin-new-subgroup = Nuevo subgrupo
quorin-no-filechooser = quorin: no se pudo lanzar zandor-filechooser
quorin-no-place = (sin lugar)
quorin-no-root-layout = sin layout de raíz
quorin-paste-bad-target = Pegar: destino inválido
quorin-paste-here = Pegar aquí
quorin-paste-no-move = Pegar: las cartas no se mueven entre contactos
quorin-paste-nothing = Pegar: nada cortado
quorin-paste-pick-group = Pegar: elige un grupo destino (o deselecciona para la raíz)
quorin-pick-city = Elige una ciudad o teclea lat/lon válidas
quorin-pick-contact = Nueva carta: elige o nombra un contacto
quorin-pick-group-export = Selecciona un grupo para exportar
quorin-print = Impresión
quorin-radix-asc = Rádix ascensional (SistemaRQ)
quorin-rect-needs-event = Rectificador: carga al menos un evento (edad)
quorin-rect-needs-sweep = Rectificador: corre primero el barrido
quorin-reload-chart = Recargar carta desde disco
quorin-reload-from-disk = Recargar desde disco
quorin-remove-from-body = Quitar selección del cuerpo
quorin-rotation = Rotación
quorin-save-pick = Guardar: selecciona una carta (sobrescribe) o un contacto (crea)
quorin-save-to-library = Guardar carta en biblioteca
quorin-see-nadir = Ver nadir ↓
quorin-see-triggers = ver triggers
quorin-see-zenith = Ver cénit ↑
quorin-sky-computing = Cielo del observador — calculando…
quorin-empty = (vacío)
quorin-sun-below-horizon = Sol bajo el horizonte — sin sombra
quorin-tabs = pestañas
quorin-tide-equilibrium-note = MVP: fuerza generadora, sin respuesta hidrodinámica de la cuenca.
quorin-tile-carta = carta
quorin-astrocarto-leyenda = MC sólido · IC punteado · Asc/Desc curvas · • lugar natal
# $pasajes, $huecos y $total: cantidades de pasajes, huecos y combinaciones, en dígitos.
quorin-corpus-header = { $pasajes } pasajes · { $huecos } huecos · { $total } combinaciones
# Nombra el archivo de corpus de ejemplo.
quorin-corpus-vacio = (sin pasajes — escribí el corpus en quorin-corpus/ejemplo.ron)
quorin-tools-panel = Panel de herramientas
quorin-tree = ÁRBOL
quorin-use-now = Usar instante actual (ahora)
quorin-where-am-i = ¿Dónde estoy?
quorin-zenith = Cénit (cielo visible)
quorin-btn-save-transit = 💾 Guardar tránsito como carta libre
quorin-btn-save-progressed = 💾 Guardar progresada como carta libre
quorin-btn-save-return = 💾 Guardar retorno como carta libre
# $title: título de la carta; $asc y $mc: grados ya formateados.
quorin-header = quorin · { $title } · Asc { $asc }° · MC { $mc }°
quorin-demo-subtitle = computada por quorin-engine (VSOP2013)
# Barra de estado: $ms tiempo de cálculo; $layers, $overlays, $aspects cantidades.
quorin-status = { $ms } ms · { $layers } capas · { $overlays } overlays · { $aspects } aspectos
quorin-status-error = error: { $err }
quorin-overlay-transit = tránsito
quorin-overlay-progression = progresión
quorin-overlay-solar-arc = arco solar
quorin-overlay-uranian = uraniano
quorin-overlay-lots = lotes
quorin-overlay-fixed-stars = est. fijas
quorin-overlay-midpoints = puntos medios
quorin-harmonic-label = armónico
quorin-tile-modulos = módulos
quorin-tile-armonico = armónico
quorin-tile-cuerpos = cuerpos
quorin-tile-aspectos = aspectos
quorin-tile-box-graph = aspectarian
quorin-tile-cualidades = cualidades
quorin-elementos = elementos
quorin-modalidades = modalidades
quorin-polaridad = polaridad
quorin-elem-fuego = fuego
quorin-elem-tierra = tierra
quorin-elem-aire = aire
quorin-elem-agua = agua
quorin-mod-cardinal = cardinal
quorin-mod-fijo = fijo
quorin-mod-mutable = mutable
quorin-pol-yang = yang
quorin-pol-yin = yin
quorin-tile-astrocarto = astrocartografía
quorin-tile-cartas = cartas guardadas
quorin-cartas-duplicar = + duplicar la actual
quorin-cartas-vacio = (vacío — duplicá la actual o copiá JSONs al dir)
quorin-tile-corpus = corpus
quorin-tile-lotes = lotes
quorin-tile-estrellas-fijas = estrellas fijas
quorin-tile-puntos-medios = puntos medios
quorin-tile-uraniano = dial uraniano 90°
quorin-tile-cross-transit = cross · tránsito
quorin-tile-cross-progression = cross · progresión
quorin-tile-cross-solar-arc = cross · arco solar