
  }
}

// Opener-window mode: a link loads into the window that opened this one, or a new window.
function go(s)
{
  window.onerror = goNewW;
  sErrREF = s;
  try {
    if (window.opener && !window.opener.closed) {
      window.opener.location.href = s;
      return;
    }
  } catch (e) {
    goNewW();
    return;
  }
  window.open(s, "newW");
}

function goNewW()
{
  window.open(sErrREF, "newW");
  return true;
}

function doResize()
{
  window.location.reload();
}

// For pages: hides the element or layer of that name.
function hideLayer(layerName)
{
  var layer = null;
  if (document.getElementById) {
    layer = document.getElementById(layerName);
    if (!layer && document.getElementsByName) layer = document.getElementsByName(layerName)[0];
    if (layer) layer.style.visibility = "hidden";
  } else if (document.layers) {
    layer = document.layers[layerName];
    if (layer) layer.visibility = "hidden";
  } else if (document.all) {
    layer = document.all[layerName];
    if (layer) layer.style.visibility = "hidden";
  }
}

var indexOfEntries = [];
var nEntries = 0;
var doc = document;
var browserVersion = 0;
var sErrREF = "";
var layerRef = document.layers ? "document.layers" : "document.all";
var styleSwitch = document.layers ? "" : ".style";
