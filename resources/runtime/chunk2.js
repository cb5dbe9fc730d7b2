
  this.initialize = initializeItem;
  this.createIndex = createEntryIndex;
  this.hide = hideItem;
  this.display = display;
  this.renderOb = drawItem;
  this.takeHandles = takeItemHandles;
}

function hideItem()
{
  if (browserVersion == 1) {
    if (!this.navObj) this.takeHandles();
    if (this.navObj.style.display == "none") return;
    this.navObj.style.display = "none";
    unwatchImages(this);
  } else {
    if (!this.navObj || this.navObj.visibility == "hiden") return;
    this.navObj.visibility = "hiden";
  }
}

function initializeItem(level, lastNode, leftSide)
{
  var hidden = browserVersion == 1 && level > 1;
  this.createIndex();
  this.pendingImages = hidden ? 1 : 0;
  if (level == 0)
    this.renderOb("", hidden);
  else
    this.renderOb(leftSide + "<img" + imageSource(hidden) + (lastNode ? "ftv2lastnode.gif" : "ftv2node.gif") +
                  " width=16 height=22>", hidden);
}

function takeItemHandles()
{
  this.navObj = document.getElementById("item" + this.id);
  this.iconImg = document.getElementById("itemIcon" + this.id);
}

function drawItem(leftSide, hidden)
{
  if (browserVersion == 2)
    doc.write("<layer id=\"item" + this.id + "\" top=" + doc.yPos + " visibility=hiden>");
  doc.write("<table");
  if (browserVersion == 1)
    doc.write(" id=item" + this.id + " style=\"position:block;display:" + (hidden ? "none" : "block") + "\"");
  doc.write(" border=0 cellspacing=0 cellpadding=0><tr><td>" + leftSide);
  if (this.link) doc.write("<a href=" + this.link + ">");
  if (browserVersion != 2) doc.deferSource = hidden;
  doc.write("<img id=itemIcon" + this.id + " ");
