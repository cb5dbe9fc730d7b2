
  doc.write("</a></td><td valign=middle nowrap><nobr>");
  if (USETEXTLINKS && this.link) doc.write("<a href=" + this.link + ">" + this.desc + "</a>");
  else doc.write(this.desc);
  doc.write("</nobr></td></tr></table>");
  if (browserVersion == 2) {
    doc.write("</layer>");
    this.navObj = doc.layers["item" + this.id];
    this.iconImg = this.navObj.document.images["itemIcon" + this.id];
    doc.yPos += this.navObj.clip.height;
  }
}

// Common to both kinds -------------------------------------------------------

function display()
{
  if (browserVersion == 1) {
    if (!this.navObj) this.takeHandles();
    this.navObj.style.display = "block";
    if (this.pendingImages == 1) watchImages(this);
  } else if (this.navObj) {
    this.navObj.visibility = "show";
  }
}

function createEntryIndex()
{
  this.id = nEntries;
  indexOfEntries[nEntries] = this;
  nEntries++;
}

// Mouse-down on a folder's icon or caption: a closed folder opens, an open one stays open.
function clickOnFolder(folderId)
{
  if (!indexOfEntries[folderId].isOpen) clickOnNode(folderId);
}

function clickOnNode(folderId)
{
  var clickedFolder, state, earlier;
  if (browserVersion == 0) return false;
  clickedFolder = indexOfEntries[folderId];
  state = clickedFolder.isOpen;
  if (bAUTOCLOSE && !state && folderId != 0) {
    if (auto_opened_folder != -1 && auto_opened_folder != folderId) {
      earlier = branchToClose(indexOfEntries[auto_opened_folder], clickedFolder);
      if (earlier) auto_close_folder(earlier.id);
    }
    auto_opened_folder = folderId;
  }
  clickedFolder.setState(!state);
  return false;
}

function auto_close_folder(folderId)
{
  if (indexOfEntries[folderId].isOpen) clickOnNode(folderId);
}

// Auto-close spares the folders that contain the one being opened: of the branch that holds
// the folder opened before, it closes the outermost folder that does not contain the new
// one, so that among siblings only the folder opened last stays open.
function branchToClose(earlier, folder)
{
  var up;
  if (isWithin(folder, earlier)) return null;
  while ((up = earlier.parentFolder) && !isWithin(folder, up)) earlier = up;
  return earlier;
}

function isWithin(entry, folder)
{
  for (; entry; entry = entry.parentFolder)
    if (entry == folder) return true;
  return false;
}

function gFld(description, hreference)
{
  if (DWIN && hreference) hreference = "javascript:go(\"" + hreference + "\")";
  return new Folder(description, hreference);
}

function gLnk(target, description, linkData)
{
  var fullLink = "";
  if (DWIN && linkData) linkData = "javascript:go(\"" + linkData + "\")";
  if (linkData) {
    if (target == 0) fullLink = "'" + linkData + "' target=\"" + attributeText(TFRAME) + "\"";
    else fullLink = "'" + linkData + "' target=_blank";
  }
  return new Item(description, fullLink);
}

function insFld(parentFolder, childFolder)
{
  return parentFolder.addChild(childFolder);
}

function insDoc(parentFolder, documentEntry)
{
  parentFolder.addChild(documentEntry);
}

// A text made fit for a double-quoted attribute value.
function attributeText(text)
{
  return String(text).replace(/&/g, "&amp;").replace(/"/g, "&quot;");
}

function imageSource(hidden)
{
  return hidden ? " data-src=" : " src=";
}

function setSource(image, name)
{
  if (image.getAttribute && image.getAttribute("data-src") != null) image.setAttribute("data-src", name);
  else image.src = name;
}

// Gives the images of a row that was drawn hidden their files.
function showImages(row)
{
  var images = row.getElementsByTagName("img"), i, name;
  for (i = 0; i < images.length; i++) {
    name = images[i].getAttribute("data-src");
    if (name != null) {
      images[i].removeAttribute("data-src");
      images[i].src = name;
    }
  }
}

// A row drawn hidden gets its image files once it is shown and comes into view, so that
// opening a folder of a thousand children costs only the rows on screen. pendingImages:
// 0 nothing pending, 1 pending, 2 pending and watched.
var imageWatcher = null;

function watchImages(entry)
{
  if (imageWatcher) {
    imageWatcher.observe(entry.navObj);
    entry.pendingImages = 2;
  } else {
    showImages(entry.navObj);
    entry.pendingImages = 0;
  }
}

function unwatchImages(entry)
{
  if (entry.pendingImages != 2) return;
  imageWatcher.unobserve(entry.navObj);
  entry.pendingImages = 1;
}

function rowsInView(changes)
{
  var i, row;
  for (i = 0; i < changes.length; i++) {
    if (!changes[i].isIntersecting) continue;
    row = changes[i].target;
    imageWatcher.unobserve(row);
    indexOfEntries[Number(row.id.replace(/^\D+/, ""))].pendingImages = 0;
    showImages(row);
  }
}

// Gathers the rows so that they reach the page in a single write. With deferSource set,
// the icon source that the generated lines write goes to data-src.
function RowWriter()
{
  this.text = "";
  this.deferSource = false;
}
RowWriter.prototype.write = function (text) {
  if (this.deferSource && text.lastIndexOf("src=", 0) == 0) {
    this.deferSource = false;
    text = "data-" + text;
  }
  this.text += text;
};

// While the page loads the rows go where the script stands; once it has loaded,
// document.write would replace the whole page, so they go to the end of the body instead.
// Rows off screen skip layout (content-visibility), which keeps showing many rows cheap.
function writeRows(rows)
{
  var html = "<style>.ramulet img{vertical-align:top}.ramulet td{white-space:nowrap}" +
             ".ramulet table{content-visibility:auto;contain-intrinsic-height:auto 22px;width:max-content}</style>" +
             "<div class=ramulet>" + rows + "</div>";
  if (document.readyState && document.readyState != "loading" && document.body && document.body.insertAdjacentHTML)
    document.body.insertAdjacentHTML("beforeend", html);
  else
    document.write(html);
  if (browserVersion == 1 && window.IntersectionObserver)
    imageWatcher = new IntersectionObserver(rowsInView, { rootMargin: "200px" });
}

// An empty layer at the top of the last entry's row.
function writeEndLayer()
{
  var last = indexOfEntries[nEntries - 1];
  if (browserVersion == 2) {
    doc.write("<layer top=" + last.navObj.top + ">&nbsp;</layer>");
  } else {
    if (!last.navObj) last.takeHandles();
    last.navObj.insertAdjacentHTML("beforebegin", "<div style=\"position:absolute\">&nbsp;</div>");
  }
}

function initializeDocument()
{
  var page = document, rows = null;
  if (page.getElementById) {
    browserVersion = 1;
  } else if (page.layers) {
    browserVersion = 2;
    window.onresize = doResize;
  } else {
    browserVersion = 0;
  }
  doc = page;
  if (browserVersion != 2) {
    rows = new RowWriter();
    doc = rows;
  }
  foldersTree.initialize(0, 1, "");
  if (rows) {
    doc = page;
    writeRows(rows.text);
  }
  foldersTree.display();
  if (browserVersion > 0) {
    writeEndLayer();
    clickOnNode(0);
    clickOnNode(0);
