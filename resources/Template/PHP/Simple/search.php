<?php header('Content-Type: text/html; charset=utf-8'); ?>
<?php include("webdata.php"); ?>
<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Search</title>
<link rel="stylesheet" href="style.css">
</head>
<body class="vxr-body">
<main class="vxr-page">
<h1 class="vxr-pagetitle">Search</h1>
<form name="formSear" action="search.php" method="get" role="search" class="vxr-searchbox">
<label for="vxrQuery" class="vxr-label">Search this site</label>
<div class="vxr-row">
<input type="search" id="vxrQuery" name="q" class="vxr-query" autocomplete="off" spellcheck="false" value="<?php echo str_replace(array('&', '<', '>', '"', "'"), array('&amp;', '&lt;', '&gt;', '&quot;', '&#39;'), isset($_GET['q']) && is_string($_GET['q']) ? $_GET['q'] : ''); ?>">
<button type="submit" class="vxr-submit">Search</button>
</div>
</form>
<IFRAME name="result" src="result.html" title="Search results" class="vxr-frame"></IFRAME>
<?php include("searchfunc.php"); ?>
</main>
</body>
</html>
